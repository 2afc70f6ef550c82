#include "app/host_choice.h"

#include "app/error_print.h"

namespace korv {

void reportEnd(const HostChoice& choice, int status, std::string_view message) {
    if (choice.page && choice.page->reportEnd) choice.page->reportEnd(status, utf8Message(message));
}

}  // namespace korv
