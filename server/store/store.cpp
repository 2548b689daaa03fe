/*
 * Maps each job status to the text stored for it and back; jobStatusFrom compares the text with
 * each status's text in turn and throws on any other.
 */
#include "store/store.h"

#include <stdexcept>

namespace orvanel::server {

const char* toString(JobStatus status) {
    switch (status) {
    case JobStatus::queued:
        return "queued";
    case JobStatus::processing:
        return "processing";
    case JobStatus::succeeded:
        return "succeeded";
    case JobStatus::failed:
        return "failed";
    }
    // Reached only for a value outside the four enumerators, which then reads as failed.
    return "failed";
}

JobStatus jobStatusFrom(const std::string& text) {
    for (auto status : {JobStatus::queued, JobStatus::processing, JobStatus::succeeded, JobStatus::failed})
        if (text == toString(status))
            return status;
    throw std::runtime_error("unknown job status in the database: " + text);
}

} // namespace orvanel::server
