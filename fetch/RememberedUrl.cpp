#include "RememberedUrl.h"

#include <utility>

namespace {

Text& storage() {
    static Text url;
    return url;
}

}  // namespace

const Text& rememberedUrl() {
    return storage();
}

void rememberUrl(const Text& url) {
    storage() = url;
}

void releaseRememberedUrl() {
    // Moving out takes the buffer along (an assignment could keep it); it goes with released.
    const Text released = std::move(storage());
    storage() = Text();
}
