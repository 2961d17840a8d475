/*
 * Turns a captured exception into one displayable sentence by rethrowing it and letting the first
 * matching handler choose the text.
 */
#include "AlertText.h"

#include "DudidirError.h"
#include "MediaError.h"
#include "NetworkError.h"

QString alertText(std::exception_ptr error) {
    if (error) {
        try {
            // Rethrowing a null pointer is undefined, hence the test above. The std::exception
            // handler must stay after the specific ones, or it would catch any of them that derive
            // from it.
            std::rethrow_exception(error);
        } catch (const DudidirError &failure) {
            return failure.errorDescription();
        } catch (const MediaError &failure) {
            return failure.message();
        } catch (const NetworkError &failure) {
            // The transport's own text names library internals; the person gets what they can act on.
            return failure.sentence();
        } catch (const std::exception &failure) {
            const QString text = QString::fromUtf8(failure.what());
            // An empty text falls through to the general sentence below.
            if (!text.isEmpty())
                return text;
        } catch (...) {
        }
    }
    return QStringLiteral("The operation could not be completed.");
}
