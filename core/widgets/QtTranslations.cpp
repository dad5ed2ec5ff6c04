#include "core/widgets/QtTranslations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstring>

namespace {

// Texts Qt 6.4 asks for under contexts its Chinese catalogues do not carry yet (the file
// dialog's type column says "Folder" otherwise).
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        static const QHash<QString, QString> iconProvider = {
            {QStringLiteral("Folder"), QStringLiteral("文件夹")},
            {QStringLiteral("File Folder"), QStringLiteral("文件夹")},
            {QStringLiteral("Drive"), QStringLiteral("驱动器")},
            {QStringLiteral("Shortcut"), QStringLiteral("快捷方式")},
            {QStringLiteral("Alias"), QStringLiteral("替身")},
        };
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        return iconProvider.value(QString::fromUtf8(sourceText));
    }
};

} // namespace

void UseChineseMessageCatalogues()
{
    // gettext ignores LANGUAGE under the plain "C" locale; "C.UTF-8" behaves the same otherwise.
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    qputenv("LANGUAGE", "zh_CN");
}

bool InstallQtChineseTranslations()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    UseChineseMessageCatalogues();
    // Owned by the application object, so it lives as long as the texts it translates. "qt_zh_CN"
    // gathers the catalogues of every Qt module installed (qtbase and the others).
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qt_zh_CN"), folder) &&
        !translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
    return QCoreApplication::installTranslator(translator);
}
