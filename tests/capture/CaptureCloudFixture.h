#pragma once

#include "CaptureViewFixture.h"
#include "StandinTest.h"

#include "QvTreePaths.h"
#include "cloud/CloudEndpoints.h"
#include "cloud/ForcedLogout.h"
#include "cloud/HttpsCommonGlobals.h"
#include "cloud/UserInfo.h"
#include "core/Folders.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

// A capture view whose cloud requests go to an in-process stand-in, signed in as the finance user;
// pages are queued with their placeholder rows, listed as an import lists them, and recognised by
// one timer tick.

struct StandinStarter : StandinTest {
    using StandinTest::kFinance;
    using StandinTest::SetServiceCrossYear;
    using StandinTest::StartStandin;
};

// A capture view whose recognition talks to the stand-in, signed in as the finance user.
class CaptureCloudTest : public CaptureViewTest {
protected:
    CaptureCloudTest()
    {
        InitHttpsCommonGlobals();
        ResetForcedLogoutForTest();
        server = StandinStarter::StartStandin();
        CloudEndpoints endpoints = GetCloudEndpoints();
        endpoints.cloudBaseUrl = QString::fromStdString(server->HttpBaseUrl());
        SetCloudEndpoints(endpoints);
        TakeTimeFromService();
        SetCloudTransferLimits({15000, 15, 30});
        QString msg;
        qvtest::FromTestThread([&] {
            EXPECT_EQ(CHttpsCommon::LoginUser(StandinStarter::kFinance, "demo1234", g_CurUser, msg), 0);
        });
        // Duplicates are found by the type's code and number fields.
        for (const char* key : {"invoiceCode", "invoiceNumber"}) {
            InvoiceFieldItem field;
            field.CloudName = key;
            g_SystemSetting.vecInvoiceType[0].vecFields.append(field);
        }
        PublishSystemSetting();
        // The organisation's cross-year check is off, as the settings above hold it.
        SetServiceCrossYear("");
        // The view's start-up selection reloads today's list on a worker: let it end first.
        View().WorkerState()->reloadWorker.JoinFor(20000, [] { QCoreApplication::processEvents(); });
    }
    ~CaptureCloudTest() override
    {
        view.reset();
        server->Stop();
        ResetForcedLogoutForTest();
    }
    // Data push on, to the stand-in's endpoint, without the image.
    void SwitchPushOn()
    {
        QString address = QString::fromStdString(server->HttpBaseUrl());
        address.chop(1);
        g_SystemSetting.upLoadSetting = {1, address, "0"};
        PublishSystemSetting();
    }
    // The cross-year deadline the service judges the organisation's invoices by; empty: off.
    void SetServiceCrossYear(const char* monthDay) { StandinStarter::SetServiceCrossYear(*server, monthDay); }
    // The cross-year rule as the program holds the organisation's settings; empty: off.
    static void SetProgramCrossYear(const QString& monthDay)
    {
        g_SystemSetting.invoiceSetups.bCheckCrossYear = monthDay.isEmpty() ? 0 : 1;
        g_SystemSetting.invoiceSetups.checkCrossYear =
            monthDay.isEmpty() ? QStringLiteral("01-01") : monthDay;
        PublishSystemSetting();
    }
    // A page in the library with its placeholder row, queued as kind.
    QString Queue(int kind, const QString& sample = QString())
    {
        const QString folder = GetImageDataDir() + FormatServerTime(5);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/%1.jpg").arg(++pages, 17, 10, QLatin1Char('0'));
        if (sample.isEmpty()) {
            QImage page(40 + pages, 30, QImage::Format_RGB888);
            page.fill(Qt::white);
            page.save(path);
        } else {
            QFile::copy(QV_SOURCE_DIR "/standin/seed/samples/" + sample, path);
        }
        InvoiceRecord placeholder;
        placeholder.examineState = 4;
        placeholder.invoiceType = 99;
        placeholder.imgPath = path;
        placeholder.origFileName = QFileInfo(path).fileName();
        placeholder.createTime = FormatServerTime(8);
        placeholder.collectionType = kind;
        int id = 0;
        Store().InsertPendingInvoice(id, placeholder);
        // Scanned pages are listed without their row ID, as the scan road lists them.
        placeholder.id = kind == RecognitionQueue::kScannedPage ? 0 : id;
        View().RefreshListRow(placeholder);
        View().LockedAddRecord(placeholder);
        doc.m_queRecognition.AppendImage(path, placeholder.origFileName, kind);
        return path;
    }
    // What a restart of the program keeps: the store and the image library. The view and its queue
    // go; the new view's start-up reload queues the pages still waiting again.
    void RestartView()
    {
        view.reset();
        while (doc.m_queRecognition.ImageCount() > 0)
            doc.m_queRecognition.PopImage();
        View().WorkerState()->reloadWorker.JoinFor(20000, [] { QCoreApplication::processEvents(); });
    }
    // One tick of the recognition timer, and the workers it may start joined before the list is read.
    void Recognise()
    {
        View().OnTimer();
        View().WorkerState()->checkWorker.JoinFor(60000, [] { QCoreApplication::processEvents(); });
        JoinListWorkers();
    }
    // The rows of ids ticked, wherever they are listed.
    void TickRows(const QList<int>& ids)
    {
        QList<InvoiceRecord> ticked;
        for (const int id : ids) {
            InvoiceRecord record;
            record.id = id;
            ticked << record;
        }
        View().SetCheckedRecords(ticked);
    }
    // The IDs of the page records, in list order, and of every stored row.
    QList<int> ListedIds()
    {
        QList<int> ids;
        for (const InvoiceRecord& record : View().WorkerState()->pageRecords.Snapshot())
            ids << record.id;
        return ids;
    }
    static QList<int> StoredIds()
    {
        QList<int> ids;
        for (const QString& id : storetest::RawDb().Column("SELECT ID FROM T_InvoiceBaseInfo ORDER BY ID"))
            ids << id.toInt();
        return ids;
    }
    std::vector<std::string> UploadedKinds()
    {
        std::vector<std::string> kinds;
        for (const StandinRequest& request : server->Recorder().All())
            if (request.path == "/major/invoicePur")
                for (const StandinPart& part : request.parts)
                    if (part.name == "collectionType")
                        kinds.push_back(
                            QByteArray::fromBase64(QByteArray::fromStdString(part.content)).toStdString());
        return kinds;
    }
    std::unique_ptr<StandinServer> server;
    int pages = 0;
};
