// Linked into the tests that draw with OpenGL. Mesa unloads its driver, and LLVM with it, when the
// X display closes as the application object goes, which is before the leak check at exit: the
// check then names the module of LLVM's own lost blocks "<unknown module>", and no suppression can
// match it. Each such module is kept loaded to the end of the process, so that it can.

#include <QCoreApplication>

#include <cstring>

#include <dlfcn.h>
#include <link.h>

namespace {

int keepLoaded(dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name;
    if (name != nullptr &&
        (std::strstr(name, "libLLVM") != nullptr || std::strstr(name, "_dri.so") != nullptr)) {
        // The handle's reference is never given back.
        dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

void keepGlDriverLoaded() {
    dl_iterate_phdr(keepLoaded, nullptr);
}

// Post routines run as the application object goes, before it closes the display.
void atStart() {
    qAddPostRoutine(keepGlDriverLoaded);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(atStart)
