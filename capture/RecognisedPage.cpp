#include "capture/RecognisedPage.h"

#include "capture/CrossYearRule.h"
#include "capture/InvoicePush.h"
#include "capture/RecognitionRecords.h"
#include "capture/ScanRoad.h"
#include "core/CodeTables.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "platform/pdf/PdfEngine.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreTransaction.h"

#include <QFile>
#include <QFileInfo>

namespace {

PageMerger g_merger;
StoreStepHook g_stepHook;
const QString kRepeatCheck = QStringLiteral("重复录入检测");

// The page number of a page set: the text after the first "/" of the field "page".
QString PageOf(const InvoiceRecord& record)
{
    for (const InvoiceFieldItem& field : record.fields)
        if (field.CloudName == u"page")
            return field.value.contains(u'/') ? field.value.section(u'/', 1) : field.value;
    return record.pageText;
}

// The merged PDF of a page is named after the page, with ".pdf" for its extension.
QString MergedPathOf(const QString& page)
{
    const qsizetype dot = page.lastIndexOf(u'.');
    const qsizetype slash = page.lastIndexOf(u'/');
    return (dot > slash + 1 ? page.left(dot) : page) + QStringLiteral(".pdf");
}

bool IsPdf(const QString& path)
{
    return path.contains(QStringLiteral(".pdf"));
}

} // namespace

RecognisedPage::RecognisedPage(DatabaseManage_sqlite& store, PdfEngine& engine, QString path,
                               QList<InvoiceRecord> answers, QDateTime localNow)
    : m_store(store), m_engine(engine), m_path(std::move(path)), m_received(std::move(answers)),
      m_localNow(std::move(localNow))
{
}

void RecognisedPage::SetMerger(PageMerger merger)
{
    g_merger = std::move(merger);
}

void RecognisedPage::SetStepHook(StoreStepHook hook)
{
    g_stepHook = std::move(hook);
}

void RecognisedPage::Step(const char* step)
{
    if (g_stepHook)
        g_stepHook(step);
}

// The further invoices of one image get rows of their own; the first takes over the placeholder.
static void SplitPlaceholder(DatabaseManage_sqlite& store, const InvoiceRecord& answer, const QString& path,
                             int index)
{
    if (index == 0) {
        store.UpdateImagePathByImagePath(path, answer.imgPath, answer.origFileName);
        return;
    }
    InvoiceRecord placeholder = PlaceholderRecord(answer.imgPath, answer.origFileName, answer.collectionType);
    placeholder.createTime = answer.createTime;
    int newId = 0;
    store.InsertPendingInvoice(newId, placeholder);
}

RecognisedPage::Duplicates RecognisedPage::CheckDuplicates(InvoiceRecord& record, int index)
{
    if (m_received.size() > 1)
        SplitPlaceholder(m_store, record, m_path, index);
    const DuplicateKeys keys = DuplicateKeysOf(record, SystemSettingSnapshot()->vecInvoiceType);
    const bool mayMerge = g_merger && (record.invoiceType == 9 || record.invoiceType == 83);
    Duplicates found;
    bool mergeMarker = false;
    found.repeats =
        m_store.CheckRepeatEntry(record, keys.ticket, keys.code, keys.number, false, nullptr, found.hit,
                                 mayMerge ? &found.pages : nullptr, mayMerge ? &mergeMarker : nullptr);
    if (!found.pages.isEmpty())
        found.pages.append(PageOf(record));
    found.foldsIntoRow = !found.pages.isEmpty() && mergeMarker && found.repeats < 1;
    return found;
}

int RecognisedPage::Plan()
{
    {
        // The check is only tried here: its merges delete rows, which the write does for real.
        StoreTransaction trial(m_store);
        if (trial.BeginResult() != 0)
            return trial.BeginResult();
        for (int i = 0; i < m_received.size(); ++i) {
            StoredAnswer answer;
            answer.record = m_received[i];
            answer.index = i;
            answer.pages = CheckDuplicates(answer.record, i).pages;
            m_answers.append(answer);
        }
    }
    for (StoredAnswer& answer : m_answers) {
        if (!answer.pages.isEmpty()) {
            if (!BuildMerged(answer))
                return kRedo;
        } else if (IsPdf(answer.record.imgPath)) {
            answer.record.pdfHasText = m_engine.PdfHasText(answer.record.imgPath) == 1;
        }
    }
    return 0;
}

// The merge reads a copy of the page in the scratch folder and writes there; the page and the
// stored row's file stay as they are until the commit.
bool RecognisedPage::BuildMerged(StoredAnswer& answer)
{
    if (!m_scratch)
        m_scratch = std::make_unique<QTemporaryDir>(GetTempWorkDir() + QStringLiteral("page-XXXXXX"));
    const QString page = answer.pages.value(1);
    const QString copy = m_scratch->filePath(QFileInfo(page).fileName());
    if (!m_scratch->isValid() || !(QFile::exists(copy) || QFile::copy(page, copy)))
        return false;
    QStringList pages = answer.pages;
    pages[1] = copy;
    QStringList replaced;
    answer.scratchMerged = g_merger(answer.record, m_engine, pages, replaced);
    if (answer.scratchMerged.isEmpty())
        return false;
    answer.mergedPath = MergedPathOf(page);
    for (const QString& input : replaced) {
        const QString original = input == copy ? page : input;
        if (QFileInfo(original) != QFileInfo(answer.mergedPath))
            answer.consumed.append(original);
    }
    return true;
}

int RecognisedPage::Write()
{
    StoreTransaction transaction(m_store);
    if (transaction.BeginResult() != 0)
        return transaction.BeginResult();
    for (StoredAnswer& answer : m_answers) {
        if (const int rc = WriteAnswer(answer))
            return rc; // the transaction rolls every invoice of the page back
        Step("invoice written");
    }
    return transaction.Commit();
}

int RecognisedPage::WriteAnswer(StoredAnswer& answer)
{
    InvoiceRecord record = m_received[answer.index];
    const Duplicates found = CheckDuplicates(record, answer.index);
    if (found.pages != answer.pages)
        return kRedo; // the store changed since the plan: the page goes again
    record.pdfHasText = answer.record.pdfHasText;
    if (!found.pages.isEmpty()) {
        if (!PutMergedInPlace(answer))
            return kRedo;
        record.imgPath = answer.mergedPath;
        record.pageMerged = true;
    }
    if (found.repeats >= 1) {
        MarkCheckFailed(record, kRepeatCheck, found.hit);
        record.examineState = kExamineDuplicate;
    }
    // As the re-check judges it, after the duplicate check.
    ApplyCrossYearRuleWhenOn(record, SystemSettingSnapshot()->invoiceSetups, m_localNow);
    answer.foldedIntoRow = found.foldsIntoRow;
    if (!answer.foldedIntoRow) {
        int vid = 0;
        if (const int rc = m_store.InsertInvoiceInfo(record.invoiceInfo, vid))
            return rc;
        record.vid = vid;
        // Pushed once the page is committed.
        record.uploadState = NotPushedState();
    }
    int id = 0;
    if (const int rc = m_store.SaveRecognizedInvoice(id, record))
        return rc;
    record.id = id;
    answer.record = record;
    return 0;
}

// A committed row names only files on disk: the merged PDF replaces its place before the commit
// (the scratch folder may lie on another disk, so it is copied). The rows that name its inputs
// still hold them until then.
bool RecognisedPage::PutMergedInPlace(const StoredAnswer& answer)
{
    return FileReplacement::Copy(answer.scratchMerged, answer.mergedPath);
}

void RecognisedPage::RemoveConsumed() const
{
    for (const StoredAnswer& answer : m_answers)
        for (const QString& file : answer.consumed)
            QFile::remove(file);
}
