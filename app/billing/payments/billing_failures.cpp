/*
 * Chooses the text for a failure by rethrowing the stored exception and matching its type;
 * whatever is not a refusal with its own message goes to the shared localisation.
 */
#include "billing/payments/billing_failures.h"

#include "backend/payment_gateway_service.h"
#include "backend/backend_error_localization.h"

#include <QUrl>

namespace tavin {

QString billingFailureText(std::exception_ptr failure)
{
    if (failure) {
        // Rethrowing is how the type is found; a null pointer must not be rethrown.
        try {
            std::rethrow_exception(failure);
        } catch (const PaymentApiException &refusal) {
            return refusal.message();
        } catch (const PaymentMessageException &refusal) {
            return refusal.message();
        } catch (...) {
        }
    }
    return localizePaymentError(failure);
}

} // namespace tavin
