#include "hosts/net/host/background_port_mapping.h"

#include <utility>

#include "hosts/net/host/natpmp_client.h"
#include "hosts/net/host/upnp_client.h"

namespace korv {

BackgroundPortMapping::BackgroundPortMapping(
    const std::function<std::unique_ptr<PortMapper>(std::function<void(MappingNews)>)>& makeMapper)
    : mapper_(makeMapper([this](MappingNews news) {
          const std::lock_guard lock(mutex_);
          news_.push_back(std::move(news));
      })),
      thread_([this] { run(); }) {}

BackgroundPortMapping::~BackgroundPortMapping() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::vector<MappingNews> BackgroundPortMapping::take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(news_, {});
}

void BackgroundPortMapping::run() {
    auto due = mapper_->start(PortMapper::Clock::now(), stop_);
    for (;;) {
        std::unique_lock lock(mutex_);
        if (due)
            wake_.wait_until(lock, *due, [this] { return stop_.load(); });
        else
            wake_.wait(lock, [this] { return stop_.load(); });
        if (stop_) break;
        lock.unlock();
        due = mapper_->renew(PortMapper::Clock::now());
    }
    mapper_->remove();
}

std::unique_ptr<PortMapping> mapPortsInBackground(const std::string& host,
                                                  std::vector<PortToMap> ports) {
    return std::make_unique<BackgroundPortMapping>([&](std::function<void(MappingNews)> tell) {
        std::vector<std::unique_ptr<RouterClient>> routers;
        routers.push_back(makeNatPmpClient());
        routers.push_back(makeUpnpClient(host));
        return std::make_unique<PortMapper>(std::move(routers), std::move(ports), std::move(tell));
    });
}

}  // namespace korv
