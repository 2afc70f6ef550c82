// A PortMapper run on a thread of its own: it asks the routers at once, sleeps until a lease
// is due, and at the end takes back what it was granted. The session takes its news between
// turns.

#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "hosts/net/host/port_mapper.h"
#include "hosts/net/host/port_mapping.h"

namespace korv {

class BackgroundPortMapping final : public PortMapping {
  public:
    // `makeMapper` gets the way to tell the session and makes the mapper the thread runs.
    explicit BackgroundPortMapping(
        const std::function<std::unique_ptr<PortMapper>(std::function<void(MappingNews)>)>&
            makeMapper);
    // Stops the thread: a question to a router in progress is waited for (kPatience), then
    // the ports are taken back.
    ~BackgroundPortMapping() override;
    std::vector<MappingNews> take() override;

  private:
    void run();

    std::unique_ptr<PortMapper> mapper_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};
    std::vector<MappingNews> news_;
    std::thread thread_;  // last: it starts once the rest is there
};

}  // namespace korv
