/*
 * Handles prompt submission and job polling for the generation queue. createImages checks the
 * prompt and takes a token from the rate limit it shares with uploads. It then submits to
 * GenerationQueue and maps the queue's refusals to 429 or 503. jobStatus reports a job's progress
 * as JSON, and addGenerationRoutes binds both handlers to the router.
 */
#include "api/generation.h"

#include "api/jsonbody.h"
#include "http/limits.h"

#include <iostream>
#include <nlohmann/json.hpp>

namespace orvanel::server {
namespace {

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so the two-byte "é" counts
// once and the limit is on characters, not bytes.
std::size_t codePoints(const std::string& utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8)
        count += (c & 0xC0) != 0x80;
    return count;
}

Response createImages(const Request& request, GenerationQueue& queue, ClientPolicy clients) {
    auto prompt = stringMember(request.body, "prompt");
    if (auto* error = std::get_if<Response>(&prompt))
        return *error;
    const auto& text = std::get<std::string>(prompt);
    const auto length = codePoints(text);
    // An empty prompt fails the lower bound.
    if (length < 1 || length > limits::kMaxPromptChars)
        return Response::error(400, "Bad request",
                               "The prompt must have 1 to " + std::to_string(limits::kMaxPromptChars) +
                                   " characters.");
    const auto client = clientAddress(request, clients.proxies);
    // The token is taken only after the prompt is valid, so a bad prompt costs the client nothing.
    if (const auto wait = clients.rate.take(client))
        return tooManyRequests(*wait, "This address has generated and uploaded a lot lately.");
    Submission submitted;
    try {
        submitted = queue.submit(text, client);
    } catch (const std::exception& error) {
        std::cerr << "store job: " << error.what() << std::endl;
        return Response::error(507, "Insufficient storage", "The job could not be stored; try again later.");
    }
    // A client at its own job cap gets 429 with the queue's expected wait, while a full queue gets
    // 503.
    if (submitted.refusal == Submission::Refusal::clientAtLimit)
        return tooManyRequests(queue.expectedWaitMs(1),
                               "This address has as many generations under way as one may.");
    if (!submitted.queued) {
        // Rounds up to whole seconds, so 1200 ms gives 2.
        const auto waitSeconds = (queue.expectedWaitMs(1) + 999) / 1000;
        return Response::error(503, "The generation queue is full.",
                               "Try again in " + std::to_string(waitSeconds) + " seconds.")
            .withHeader("Retry-After", std::to_string(waitSeconds));
    }
    const auto& queued = *submitted.queued;
    return Response::json(
        202,
        nlohmann::json{{"jobId", queued.job.id}, {"status", "queued"}, {"pollAfterMs", queued.pollAfterMs}}
            .dump());
}

Response jobStatus(const Request& request, GenerationQueue& queue, const std::string& publicUrl) {
    const auto jobId = request.queryValue("jobId");
    if (!jobId || jobId->empty())
        return Response::text(400, "The query needs a jobId.");
    const auto progress = queue.progress(*jobId);
    if (!progress)
        return Response::text(404, "No generation job has this id.");
    const auto& job = progress->job;
    nlohmann::json answer{{"jobId", job.id},
                          {"status", toString(job.status)},
                          {"images", nlohmann::json::array()},
                          {"attempts", job.attempts}};
    // images holds at most one address, and only once the job has a stored file.
    if (job.imageFile)
        answer["images"].push_back(publicUrl + "/images/" + *job.imageFile);
    if (progress->queuePosition)
        answer["queuePosition"] = *progress->queuePosition;
    // retryAfterMs is sent only while the job is queued or processing.
    if (job.status == JobStatus::queued || job.status == JobStatus::processing)
        answer["retryAfterMs"] = progress->retryAfterMs;
    if (job.status == JobStatus::failed)
        answer["error"] = job.error;
    return Response::json(200, answer.dump()).withHeader("Cache-Control", "no-store");
}

} // namespace

void addGenerationRoutes(Router& router, GenerationQueue& queue, const std::string& publicUrl,
                         ClientPolicy clients) {
    router.add("POST", "/api/create-images",
               [&queue, clients](const Request& r) { return createImages(r, queue, clients); });
    router.add("GET", "/api/create-images-status",
               [&queue, publicUrl](const Request& r) { return jobStatus(r, queue, publicUrl); });
}

} // namespace orvanel::server
