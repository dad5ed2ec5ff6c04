#pragma once

#include "core/records/InvoiceRecord.h"
#include "render/kit/GdiRect.h"
#include "support/Sandbox.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

// Drawing tests: the program folder in a fresh folder holding the art, faces pinned to one
// installed family, screen scale 1 and the stand-in's type definitions in the settings object.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Removes the watermark from the program folder.
    void RemoveWatermark();

    // A record of the stand-in's catalogue, made as the client makes it from an answer.
    static InvoiceRecord SampleRecord(const QString& file, int index = 0);
    // Loads the stand-in's type definitions into the settings object.
    static void LoadSeedTypes();

    // The input page for the record drawn into an image of the given size.
    static QImage RenderInputPage(const InvoiceRecord& record, const QSize& size = {1000, 600});

    QString m_programDir;

private:
    std::unique_ptr<qvtest::ProgramDirGuard> m_guard;
    double m_savedScale = 1.0;
};

// Pixels of image inside box that differ from white by more than a faint tint.
int InkInside(const QImage& image, const GdiRect& box);
// Pixels outside box where the two images differ.
int DiffOutside(const QImage& a, const QImage& b, const GdiRect& box);
// Pixels inside box where the two images differ.
int DiffInside(const QImage& a, const QImage& b, const GdiRect& box);

// Compares with tests/fixtures/render/<name>: channel delta <= 24 on 99.5 % of the pixels. A
// missing reference is written when QV_WRITE_REFERENCES is set. On failure the diff image is
// kept in the sandbox and named in the message.
::testing::AssertionResult MatchesReference(const QImage& image, const QString& name);
