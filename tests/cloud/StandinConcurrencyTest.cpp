/*
 * Fires many requests at one moment from separate threads and repeats this for several rounds, to
 * check that each request still gets a whole answer. Even-numbered requests upload a sample page
 * for recognition, and odd-numbered ones download one large served file. RunRound copies the
 * pages, starts one thread per request behind a latch, and joins them all before returning one
 * Outcome per request. The test stores the large file first, then checks each request's code and
 * the invoice count or the file's bytes.
 */
#include "CloudInvoiceTest.h"

#include "cloud/CHttpsCommon.h"
#include "support/Sandbox.h"

#include <QFileInfo>
#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr int kRequests = 32;
constexpr int kRounds = 5;

// What one request of a round brought back.
struct Outcome {
    int code = -1;
    QString message;
    qsizetype invoices = 0; // uploads: the recognised invoices
    QByteArray file;        // downloads: the file written
};

class StandinConcurrencyTest : public CloudInvoiceTest {
protected:
    // Even requests upload a page (a single invoice or a two-invoice page in turn), odd ones
    // download a file of the service; all of them leave at one moment.
    std::vector<Outcome> RunRound(int round)
    {
        // Only even slots get a page; odd slots stay empty. The name carries the round so copies
        // never collide, and i % 4 alternates samples: i = 0, 4, 8 take the single invoice and i =
        // 2, 6 the two-invoice page.
        std::vector<QString> pages(kRequests);
        for (int i = 0; i < kRequests; i += 2)
            pages[i] = CopySample(i % 4 ? "two-invoices.jpg" : "vat-special.jpg",
                                  QStringLiteral("r%1-%2.jpg").arg(round).arg(i));
        const QString downloads = qvtest::MakeTempFolder(QStringLiteral("downloads"));
        std::vector<Outcome> outcomes(kRequests);
        // Each thread blocks in arrive_and_wait until all kRequests threads have arrived, so the
        // requests leave together.
        std::latch start(kRequests);
        std::vector<std::thread> threads;
        for (int i = 0; i < kRequests; ++i)
            threads.emplace_back([&, i] {
                // Each thread writes only its own slot, which exists before any thread starts, so
                // no lock is needed.
                Outcome& out = outcomes[i];
                start.arrive_and_wait();
                if (i % 2 == 0) {
                    QList<InvoiceRecord> records;
                    out.code = CHttpsCommon::AddInvoiceImagePur_Pro(
                        out.message, 1, pages[i], QFileInfo(pages[i]).fileName(), 1, records);
                    out.invoices = records.size();
                } else {
                    const QString target = downloads + QStringLiteral("/%1.jpg").arg(i);
                    out.code = CHttpsCommon::DownloadImg(target, "big.jpg", false);
                    out.file = qvtest::ReadFile(target);
                }
            });
        // The lambdas hold locals by reference, so every thread must finish before the function
        // returns.
        for (std::thread& t : threads)
            t.join();
        return outcomes;
    }
};

} // namespace

TEST_F(StandinConcurrencyTest, EveryOneOfManySimultaneousRequestsGetsAWholeAnswer)
{
    // 400000 bytes are enough that a cut-short or mixed-up download shows up as a mismatch.
    const std::string big(400000, 'b');
    ASSERT_TRUE(State().PutFile("big.jpg", big));
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<Outcome> outcomes = RunRound(round);
        for (int i = 0; i < kRequests; ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", request " << i);
            EXPECT_EQ(outcomes[i].code, 0) << outcomes[i].message.toStdString();
            // Odd requests must return the whole file. Even ones expect 2 invoices when i % 4 is
            // nonzero (i = 6 gives 2) and 1 otherwise (i = 8 gives 1).
            if (i % 2)
                EXPECT_EQ(outcomes[i].file.toStdString(), big);
            else
                EXPECT_EQ(outcomes[i].invoices, i % 4 ? 2 : 1);
        }
    }
}
