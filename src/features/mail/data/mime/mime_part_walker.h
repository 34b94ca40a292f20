#pragma once

#include <gmime/gmime.h>

#include <QString>

#include <functional>

namespace ostrel {

// Visits the leaf parts of a MIME body depth-first with their IMAP part
// numbers (RFC 3501 section 6.4.5): the body of a single-part message is "1",
// the children of a multipart are numbered from 1 and nested ones are dotted
// ("1.2"). An attached message/rfc822 is one leaf; its inside is not entered.
// GMime's own iterator is not used: it calls a single-part body "0" and
// crashes when it steps into a non-multipart body.
class MimePartWalker {
public:
    using Visitor = std::function<void(const QString& partId, GMimeObject* part)>;

    static void forEachLeaf(GMimeObject* body, const Visitor& visit);

private:
    // Mail nested deeper than this is hostile or broken; the parts below are skipped.
    static constexpr int kMaxDepth = 64;

    static void walk(GMimeObject* object, const QString& partId, int depth, const Visitor& visit);
};

} // namespace ostrel
