// OpenSSL frees its global state at exit, from an atexit handler. Qt's pool threads are detached, and
// QThread::wait returns before a thread's thread-local destructors have run: a worker that used
// OpenSSL (backup keys, sealing, random bytes) can still be in OpenSSL's thread-exit cleanup when the
// main thread reaches that handler, and then works on freed memory. That showed as a crash or a
// damaged heap after the last test case of a test program. The global state is left to the end of
// the process instead; the operating system takes it back.
//
// This runs when the library is loaded, before anything else in the process initialises OpenSSL: only
// the first initialisation decides whether the handler is registered.
#include <openssl/crypto.h>

namespace {

[[maybe_unused]] const bool openSslKeptUntilExit = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

} // namespace
