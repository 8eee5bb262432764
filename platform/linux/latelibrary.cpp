#include "latelibrary.h"

#include <dlfcn.h>

void* LateLibrary::symbol(const char* name) {
    std::call_once(opened_, [this] {
        // Never closed: what it hands out (objects, callbacks) may outlive any caller.
        handle_ = dlopen(soname_, RTLD_LAZY | RTLD_LOCAL);
        if (!handle_) {
            const char* reason = dlerror();
            std::lock_guard lock(mutex_);
            failure_ = std::string(soname_) + " could not be loaded: " + (reason ? reason : "unknown reason");
        }
    });
    if (!handle_) return nullptr;
    dlerror();
    void* found = dlsym(handle_, name);
    if (!found) {
        std::lock_guard lock(mutex_);
        failure_ = std::string(soname_) + " lacks " + name;
    }
    return found;
}

std::string LateLibrary::why() const {
    std::lock_guard lock(mutex_);
    return failure_;
}
