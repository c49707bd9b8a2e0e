// How a document-service reply body is judged where a confirmation decides what happens to the
// user's data (an upload leaving its queue): only a JSON object whose "state" reads as 200 (a
// text converted to an integer, as every operation reads it) confirms. An error page, garbage,
// an empty body or JSON without "state" confirms nothing.
#pragma once

#include <QByteArray>

namespace YDKServiceReply {

// Whether the body is a JSON object whose "state" text is 200.
bool confirmed(const QByteArray &body);

} // namespace YDKServiceReply
