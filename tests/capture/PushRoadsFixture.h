#pragma once

#include "CaptureCloudFixture.h"
#include "support/ModalWatcher.h"

#include "capture/CaptureDialogs.h"
#include "capture/PushAnswerWrite.h"
#include "core/Conversions.h"
#include "core/JsonAccess.h"
#include "shell/controls/CDlgProgress.h"

#include <QCoreApplication>
#include <atomic>
#include <memory>

// Data push on, and a review that saves the listed record as it is. The roads a push takes: the
// upload button and the review push row id (a new row waiting to be pushed when 0), recognition
// pushes the row of a new page; each returns the row it pushed.
class PushRoadsTest : public CaptureCloudTest {
protected:
    PushRoadsTest()
    {
        SwitchPushOn();
        SetReviewDialogRunner([](CQuorvaneDoc&, QWidget* parent, const ReviewRequest& request) {
            ReviewOutcome outcome;
            outcome.accepted = true;
            outcome.current = outcome.result = request.current;
            return capturetest::StoredReview(parent, request, outcome);
        });
    }
    ~PushRoadsTest() override { SetReviewDialogRunner({}); }

public:
    int Upload(int id)
    {
        if (!id)
            id = AddUnpushedRow();
        UploadTicked({id});
        return id;
    }
    int Review(int id)
    {
        if (!id)
            id = AddUnpushedRow();
        View().OnBnClickedQuery();
        EXPECT_TRUE(View().OnNMDblclkList(ListedIds().indexOf(id)));
        return id;
    }
    int RecogniseAPage()
    {
        Queue(5, "vat-special.jpg");
        Recognise();
        const QList<int> stored = StoredIds();
        return stored.isEmpty() ? 0 : stored.constLast();
    }

protected:
    void UploadTicked(const QList<int>& ids)
    {
        TickRows(ids);
        qvtest::WhenModalShows<CDlgProgress>([](CDlgProgress& progress) { progress.hide(); });
        View().OnBnClickedUpload();
        View().WorkerState()->pushWorker.JoinFor(60000, [] { QCoreApplication::processEvents(); });
    }
    // The receiving system refuses the next push.
    void RefuseNextPush()
    {
        StandinScriptedAnswer refuse;
        refuse.raw = R"({"code":3,"msg":"未成功"})";
        server->Script().Add("/pushData", refuse);
    }
    // A stored invoice waiting to be pushed.
    int AddUnpushedRow()
    {
        const int id = AddRows(1).constFirst();
        storetest::RawDb().Exec(
            QStringLiteral("UPDATE T_InvoiceBaseInfo SET uploadstate = '2&&&未上传' WHERE ID = %1").arg(id));
        return id;
    }
    static QString UploadState(int id)
    {
        return storetest::RawDb()
            .Value(QStringLiteral("SELECT uploadstate FROM T_InvoiceBaseInfo WHERE ID = %1").arg(id))
            .toString();
    }
    // "pushState" of the last push, as the receiving system reads it; -1 when none came.
    int LastPushState() const
    {
        const auto request = server->Recorder().Last("/pushData");
        if (!request)
            return -1;
        const std::string& body = request->body;
        const size_t start = body.find("data=") + 5;
        Json::Value root;
        if (!JsonParseString(Base64Decode(body.substr(start, body.find("&type=") - start)), root))
            return -1;
        return root["data"]["invoices"][0]["info"]["pushState"].asInt();
    }
    // The upload state column shown in the list from the next view on; its caption.
    static QString ShowUploadColumn()
    {
        TitleFieldInfo column;
        column.FieldNameEN = "pushState";
        column.FieldNameCN = "上传状态";
        column.bShow = column.bVisible = 0b10;
        column.strVisible = "01";
        column.OrderIndex = "000008";
        g_SystemSetting.vecTitleField.append(column);
        PublishSystemSetting();
        return column.FieldNameCN;
    }
};

// Another connection to the store, holding it with BEGIN EXCLUSIVE from Hold on. With letGoOnBusy the
// window's thread lets it go the first time a push answer's write found it busy: the write lands
// only if the window kept serving its events meanwhile. LetGo and the end let it go otherwise.
class HeldStore {
public:
    explicit HeldStore(bool letGoOnBusy) : m_state(std::make_shared<State>())
    {
        PushAnswerWrite::SetBusyHookForTest([state = m_state, letGoOnBusy] {
            ++state->busyMet;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [state, letGoOnBusy] {
                    if (letGoOnBusy && state->held) {
                        state->letGoByTheWindow = true;
                        Release(*state);
                    }
                },
                Qt::QueuedConnection);
        });
    }
    ~HeldStore()
    {
        PushAnswerWrite::SetBusyHookForTest({});
        LetGo();
    }
    HeldStore(const HeldStore&) = delete;
    HeldStore& operator=(const HeldStore&) = delete;

    // User-interface thread, as LetGo.
    void Hold() const
    {
        m_state->other.Exec("BEGIN EXCLUSIVE");
        m_state->held = true;
    }
    void LetGo() const { Release(*m_state); }
    int BusyMet() const { return m_state->busyMet.load(); }
    bool LetGoByTheWindow() const { return m_state->letGoByTheWindow; }

private:
    struct State {
        storetest::RawDb other;
        std::atomic<int> busyMet{0};
        bool held = false;
        bool letGoByTheWindow = false;
    };
    static void Release(State& state)
    {
        if (state.held)
            state.other.Exec("COMMIT");
        state.held = false;
    }
    std::shared_ptr<State> m_state;
};
