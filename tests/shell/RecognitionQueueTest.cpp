/*
 * Checks RecognitionQueue, which keeps a queue of work kinds beside a queue of image entries and
 * the rows of Excel batches. The consumer reads both fronts with ReadFronts and pops each queue
 * itself. A zero kind is treated as nothing to take.
 */
#include "shell/RecognitionQueue.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(RecognitionQueue, ExcelBatchesDrainBeforeTheImagesThatFollowThem)
{
    RecognitionQueue queue;
    InvoiceElementInfo row;
    row.invoiceNumber = QStringLiteral("1");
    queue.AppendExcelBatch({row, row});
    queue.AppendImage(QStringLiteral("/a.jpg"), QStringLiteral("a.jpg"), RecognitionQueue::kScannedPage);

    RecognitionQueue::Fronts fronts = queue.ReadFronts();
    EXPECT_EQ(fronts.kind, RecognitionQueue::kExcelRows);
    EXPECT_FALSE(fronts.path); // a marker carries no image
    queue.PopImage();          // only an image entry leaves through PopImage
    // PopImage left the queue unchanged, and KindCount still counts both the Excel marker and the
    // image.
    EXPECT_EQ(queue.KindCount(), 2u);
    queue.PopKind();
    int rows = 0;
    while (queue.TakeRow())
        ++rows;
    EXPECT_EQ(rows, 2);
    fronts = queue.ReadFronts();
    EXPECT_EQ(fronts.kind, RecognitionQueue::kScannedPage);
    EXPECT_EQ(fronts.origName, QStringLiteral("a.jpg"));
    queue.PopKind();
    // The kind is gone, but the image entry stays until PopImage, so work remains.
    EXPECT_TRUE(queue.HasWork());
    queue.PopImage();
    EXPECT_FALSE(queue.HasWork());
    EXPECT_EQ(queue.KindCount(), 0u);
}

TEST(RecognitionQueue, StoredRowsJoinBehindQueuedWorkWithoutDroppingAny)
{
    RecognitionQueue queue;
    queue.AppendImage(QStringLiteral("/P1.jpg"), QStringLiteral("P1.jpg"), RecognitionQueue::kScannedPage);
    queue.AppendExcelBatch({InvoiceElementInfo{}});
    queue.AppendMissingImages({{QStringLiteral("/P1.jpg"), QStringLiteral("P1.jpg"), 1},
                               {QStringLiteral("/P2.jpg"), QStringLiteral("P2.jpg"), 5}});

    // P1 is already queued, so only P2 is added. It goes behind the Excel batch and keeps its own
    // kind, 5.
    EXPECT_EQ(queue.ImagePaths(), QList<QString>({"/P1.jpg", "/P2.jpg"}));
    EXPECT_EQ(queue.ReadFronts().path, QStringLiteral("/P1.jpg"));
    queue.PopImage();
    EXPECT_EQ(queue.ReadFronts().kind, RecognitionQueue::kExcelRows);
    EXPECT_EQ(queue.RowCount(), 1u);
    queue.PopKind();
    EXPECT_EQ(queue.ReadFronts().kind, 5);
    EXPECT_EQ(queue.ReadFronts().origName, QStringLiteral("P2.jpg"));
}

TEST(RecognitionQueue, ProducersAndTheConsumerShareItSafely)
{
    RecognitionQueue queue;
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&queue] {
            for (int i = 0; i < 500; ++i)
                queue.AppendImage(QStringLiteral("/p"), QStringLiteral("p"), RecognitionQueue::kImportedFile);
        });
    int taken = 0;
    // Four producers add 500 entries each, so the consumer spins until all 2000 are taken, popping
    // kind and image together.
    while (taken < 2000) {
        if (queue.ReadFronts().kind) {
            queue.PopKind();
            queue.PopImage();
            ++taken;
        }
    }
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_EQ(queue.ImageCount(), 0u);
}
