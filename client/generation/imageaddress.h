// Rewriting of generated image addresses so that every generation's images load fresh.
#pragma once

#include <QString>

namespace orvanel {

// The address with the query item `_ts` = seconds appended, everything else kept byte for byte; the
// existing query items are rebuilt from their decoded form. Signed storage links (a query item named
// "X-Goog-..." or "GoogleAccessId", compared after percent-decoding) and text that does not parse as
// an address come back unchanged, because a changed query would break a signature.
QString stampImageAddress(const QString& address, qint64 seconds);

} // namespace orvanel
