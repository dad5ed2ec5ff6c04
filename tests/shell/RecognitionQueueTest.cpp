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
    EXPECT_EQ(fronts.path, QStringLiteral("/a.jpg")); // paths pair with the next image kind
    queue.PopKind();
    int rows = 0;
    while (queue.TakeRow())
        ++rows;
    EXPECT_EQ(rows, 2);
    fronts = queue.ReadFronts();
    EXPECT_EQ(fronts.kind, RecognitionQueue::kScannedPage);
    EXPECT_EQ(fronts.origName, QStringLiteral("a.jpg"));
    queue.PopKind();
    queue.PopImage();
    EXPECT_FALSE(queue.HasWork());
    EXPECT_EQ(queue.KindCount(), 0u);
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
