#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <thread>

class PdfEngine;

// Prepares the page files of the attachment to show off the user-interface thread, one file at a
// time. Requests are numbered; a request made while another renders waits for it and replaces any
// request still waiting, and only the newest request's pages are handed on, so quick selection
// changes end on the last one.
class AnnexPreview : public QObject {
    Q_OBJECT
public:
    explicit AnnexPreview(PdfEngine& engine, QObject* parent = nullptr);
    ~AnnexPreview() override;

    // From the user-interface thread.
    void Request(const QString& path);
    bool IsIdle() const { return m_nRunning == 0; }
    // Waits for a running render; its result is dropped.
    void Wait();

signals:
    void PagesReady(const QStringList& pages);

private:
    struct Job {
        QString path;
        quint64 generation = 0;
    };
    void Start(const Job& job);
    void Finished(quint64 generation, const QStringList& pages);

    PdfEngine& m_engine;
    std::thread m_worker;
    quint64 m_nRunning = 0; // the request being rendered, 0 when none
    std::optional<Job> m_pending;
    quint64 m_nGeneration = 0;
};
