/*
 * Turns the fault of a folder's listing into a Japanese sentence for the user, with the system's
 * error text added where it explains the fault.
 */
#include "views/models/UnreadableReason.h"

#include "platform/SystemError.h"

namespace qelm {

QString UnreadableReason(const ListingOutcome& outcome) {
    const QString system = QString::fromStdString(SystemErrorText(outcome.error));
    switch (outcome.fault) {
        case ListingFault::CannotOpen:
            return QStringLiteral("このフォルダーは開けません: ") + system;
        // The system's text is left out, as the message tells the whole cause.
        case ListingFault::Replaced:
            return QStringLiteral("このフォルダーは一覧の後で別のものに替わりました");
        case ListingFault::ReadFailed:
            return QStringLiteral("このフォルダーは途中までしか読めません: ") + system;
        case ListingFault::DetailsUnreadable:
            return QStringLiteral("このフォルダーには詳細を読めない項目があり、数えていません: ") +
                   system;
        // No fault gives an empty text.
        case ListingFault::None:
            break;
    }
    return {};
}

}  // namespace qelm
