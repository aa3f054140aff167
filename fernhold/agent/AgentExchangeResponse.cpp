/*
 * Turns the raw bytes of a finished HTTP answer into a status code and a body, keeping no state
 * between calls. parse cuts the head from the body at the first blank line, reads the status line,
 * then searches the header lines for chunked coding; only if it finds that does the body go
 * through dechunk. dechunk reads a size line, copies that many bytes and repeats until a chunk of
 * size zero. Input it cannot read ends in AgentError::invalidResponse, not in a partial result.
 */
#include "fernhold/agent/AgentExchange.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fernhold/support/Parsing.h"
#include "fernhold/support/Utf8.h"

// Taking an agent's answer apart: the status line, the one header that matters
// (Transfer-Encoding) and the chunked body.

namespace fernhold {

namespace {

/// Removes horizontal spacing from both ends of text. Bytes that are not well-formed UTF-8 stop
/// the trimming, like any other character.
std::string_view trimHorizontalSpace(std::string_view text) {
    for (;;) {
        char32_t c;
        std::size_t length = decodeUtf8Front(text, c);
        if (length == 0 || !isHorizontalSpace(c)) {
            break;
        }
        text.remove_prefix(length);
    }
    for (;;) {
        bool trimmed = false;
        // The last character starts at most three continuation bytes before the end.
        for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
            char32_t c;
            // Going backwards, the start of the last character is unknown, so longer tails are
            // tried until one decodes to exactly its own length. For a two-byte character the
            // one-byte tail is a lone continuation byte and fails, then the two-byte tail matches.
            std::string_view tail = text.substr(text.size() - length);
            if (decodeUtf8Front(tail, c) == length) {
                if (isHorizontalSpace(c)) {
                    text.remove_suffix(length);
                    trimmed = true;
                }
                break;
            }
        }
        if (!trimmed) {
            break;
        }
    }
    return text;
}

/// A hexadecimal chunk size: one optional sign, then at least one hex digit. Absent when
/// unreadable, negative, or too large to add the closing CR LF within the signed 64-bit range.
std::optional<std::int64_t> parseChunkSize(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    constexpr std::int64_t largest = INT64_MAX - 2;
    std::int64_t value = 0;
    for (char ch : text) {
        int digit;
        if (ch >= '0' && ch <= '9') {
            digit = ch - '0';
        } else if (ch >= 'a' && ch <= 'f') {
            digit = ch - 'a' + 10;
        } else if (ch >= 'A' && ch <= 'F') {
            digit = ch - 'A' + 10;
        } else {
            return std::nullopt;
        }
        // Tested before multiplying, so value * 16 + digit never passes largest. For
        // "7ffffffffffffffd" the last step compares 0x7ffffffffffffff with an equal limit and goes
        // on; with a final "e" the limit is one lower and the size is refused.
        if (value > (largest - digit) / 16) {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    // "-0" still counts as zero and ends the body just as "0" does.
    if (negative && value != 0) {
        return std::nullopt;
    }
    return value;
}

std::string asciiLowercaseWithoutSpaces(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char ch : line) {
        if (ch == ' ') {
            continue;
        }
        out.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
    }
    return out;
}

}  // namespace

AgentExchange::Parsed AgentExchange::parse(std::string_view data) {
    std::size_t end = data.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        throw AgentError::invalidResponse();
    }
    std::string_view head = data.substr(0, end);
    std::string_view body = data.substr(end + 4);

    std::size_t lineEnd = head.find("\r\n");
    std::string_view statusLine = head.substr(0, lineEnd);
    std::vector<std::string_view> pieces;
    while (!statusLine.empty()) {
        std::size_t space = statusLine.find(' ');
        std::string_view piece = statusLine.substr(0, space);
        // Repeated spaces give empty pieces; skipping them keeps the status code in second place.
        if (!piece.empty()) {
            pieces.push_back(piece);
        }
        if (space == std::string_view::npos) {
            break;
        }
        statusLine.remove_prefix(space + 1);
    }
    if (pieces.size() < 2 || !pieces[0].starts_with("HTTP/")) {
        throw AgentError::invalidResponse();
    }
    std::optional<std::int64_t> status = parseInt64(pieces[1]);
    if (!status) {
        throw AgentError::invalidResponse();
    }

    bool chunked = false;
    while (lineEnd != std::string_view::npos) {
        // Each round drops the line just examined, the status line first. The last header line has
        // no CR LF left in head, so lineEnd becomes npos: that line is still compared, and then
        // the loop ends.
        head.remove_prefix(lineEnd + 2);
        lineEnd = head.find("\r\n");
        if (asciiLowercaseWithoutSpaces(head.substr(0, lineEnd)) == "transfer-encoding:chunked") {
            chunked = true;
            break;
        }
    }
    return Parsed{*status, chunked ? dechunk(body) : std::string(body)};
}

// A size line "5", then "hello" and CR LF, takes 7 bytes off rest and adds 5 to output; a
// following "0" line returns "hello". A body that stops before its zero chunk fails, even if every
// chunk so far was whole.
std::string AgentExchange::dechunk(std::string_view data) {
    std::string output;
    std::string_view rest = data;
    for (;;) {
        std::size_t lineEnd = rest.find("\r\n");
        if (lineEnd == std::string_view::npos) {
            throw AgentError::invalidResponse();
        }
        std::string_view sizeLine = rest.substr(0, lineEnd);
        // The first non-empty piece before any ";": chunk extensions are ignored.
        std::string_view first;
        while (!sizeLine.empty()) {
            std::size_t semicolon = sizeLine.find(';');
            std::string_view piece = sizeLine.substr(0, semicolon);
            if (!piece.empty()) {
                first = piece;
                break;
            }
            if (semicolon == std::string_view::npos) {
                break;
            }
            sizeLine.remove_prefix(semicolon + 1);
        }
        std::optional<std::int64_t> size = parseChunkSize(trimHorizontalSpace(first));
        if (!size) {
            throw AgentError::invalidResponse();
        }
        if (*size == 0) {
            return output;
        }
        rest.remove_prefix(lineEnd + 2);
        // Because parseChunkSize allows at most INT64_MAX - 2, this sum cannot wrap, and the
        // length test below holds even for huge sizes.
        auto needed = static_cast<std::uint64_t>(*size) + 2;
        if (rest.size() < needed) {
            throw AgentError::invalidResponse();
        }
        output.append(rest.substr(0, static_cast<std::size_t>(*size)));
        rest.remove_prefix(static_cast<std::size_t>(needed));
    }
}

}  // namespace fernhold
