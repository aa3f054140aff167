/*
 * Answers HTTP requests in tests without a network and records what was asked. Both single
 * requests and batches are noted before they are answered, and a handler, when set, takes the
 * place of the queued replies. One mutex guards the queue, the handler and the records, so a test
 * can read them while other threads send.
 */
#include "support/FakeTransport.h"

namespace fernhold::testing {

std::vector<TransportOutcome> FakeTransport::sendAll(const std::vector<HttpRequest>& requests) {
    {
        // Released before the base class runs, since send() locks the same non-recursive mutex.
        std::lock_guard lock(mutex_);
        batches_.push_back(requests.size());
    }
    return HTTPTransport::sendAll(requests);
}

std::vector<std::size_t> FakeTransport::batches() const {
    std::lock_guard lock(mutex_);
    return batches_;
}

TransportResult FakeTransport::send(const HttpRequest& request) {
    Reply reply;
    std::function<Reply(const HttpRequest&)> handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        handler = handler_;
        // With a handler set the queue keeps its replies; with neither, the defaults of Reply
        // remain.
        if (!handler && !replies_.empty()) {
            reply = std::move(replies_.front());
            replies_.pop_front();
        }
    }
    // Runs on a copy and outside the lock, so a handler may itself call enqueue() or requests().
    if (handler) {
        reply = handler(request);
    }
    // The request is already recorded, so failed ones count too.
    if (reply.fail) {
        reply.fail();
    }
    return TransportResult{reply.body, HttpResponse{reply.status, reply.headers}};
}

void FakeTransport::enqueue(Reply reply) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(reply));
}

void FakeTransport::enqueue(int status, std::string body, HttpHeaders headers) {
    enqueue(Reply{status, std::move(body), std::move(headers), nullptr});
}

void FakeTransport::setHandler(std::function<Reply(const HttpRequest&)> handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<HttpRequest> FakeTransport::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t FakeTransport::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

HttpHeaders FakeTransport::rateLimitHeaders(std::string limit, std::string remaining,
                                            std::string reset) {
    return {{"RateLimit-Limit", std::move(limit)},
            {"RateLimit-Remaining", std::move(remaining)},
            {"RateLimit-Reset", std::move(reset)}};
}

}  // namespace fernhold::testing
