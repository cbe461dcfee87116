/*
 * Rethrows a stored exception to find its type and returns its text, or empty text for a null
 * pointer.
 */
#include "core/app_error.h"

#include <QUnhandledException>

namespace solvanta {

QString errorMessage(const std::exception_ptr& error) {
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        return e.message();
    } catch (const QUnhandledException& e) {
        // Precedes std::exception, its base, so the wrapped exception's text is used.
        return errorMessage(e.exception());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace solvanta
