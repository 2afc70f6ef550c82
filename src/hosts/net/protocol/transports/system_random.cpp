#include "hosts/net/protocol/transports/system_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/fatal_error.h"

namespace korv {

RandomBytes systemRandomBytes() {
    return [](unsigned char* into, std::size_t n) {
        while (n > 0) {
            const ssize_t got = getrandom(into, n, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0)
                throw FatalError(std::string("lobby: no random bytes: ") + std::strerror(errno));
            into += got;
            n -= static_cast<std::size_t>(got);
        }
    };
}

}  // namespace korv
