#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "fernhold/client/HTTPTransport.h"

namespace fernhold::testing {

/// A transport that records every request and answers from a queue of canned replies (or a
/// handler). An empty queue answers 200 with "{}".
class FakeTransport : public HTTPTransport {
public:
    struct Reply {
        int status = 200;
        std::string body = "{}";
        HttpHeaders headers;
        /// When set, send() throws this instead of answering.
        std::function<void()> fail;
    };

    TransportResult send(const HttpRequest& request) override;
    /// Notes the size of the batch, then answers each request as send() does.
    std::vector<TransportOutcome> sendAll(const std::vector<HttpRequest>& requests) override;
    /// The size of every batch handed to sendAll(), in order.
    std::vector<std::size_t> batches() const;

    void enqueue(Reply reply);
    void enqueue(int status, std::string body, HttpHeaders headers = {});
    /// Answers every request through this function instead of the queue.
    void setHandler(std::function<Reply(const HttpRequest&)> handler);

    std::vector<HttpRequest> requests() const;
    std::size_t requestCount() const;

    /// Rate-limit header fields for a reply.
    static HttpHeaders rateLimitHeaders(std::string limit, std::string remaining,
                                        std::string reset);

private:
    mutable std::mutex mutex_;
    std::deque<Reply> replies_;
    std::function<Reply(const HttpRequest&)> handler_;
    std::vector<HttpRequest> requests_;
    std::vector<std::size_t> batches_;
};

}  // namespace fernhold::testing
