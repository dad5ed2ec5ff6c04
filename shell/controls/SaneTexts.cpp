#include "shell/controls/SaneTexts.h"

#include <libintl.h>

namespace {

constexpr const char* kDomain = "sane-backends";

void BindSaneCatalogue()
{
    static const bool bound = [] {
        // The drivers' texts are UTF-8, and so must their translations be.
        bind_textdomain_codeset(kDomain, "UTF-8");
        return true;
    }();
    (void)bound;
}

} // namespace

QString SaneText(const QString& text)
{
    if (text.isEmpty())
        return text;
    BindSaneCatalogue();
    const QByteArray original = text.toUtf8();
    return QString::fromUtf8(dgettext(kDomain, original.constData()));
}
