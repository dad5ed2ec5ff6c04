#pragma once

#include "core/records/InvoiceRecord.h"

#include <QImage>
#include <QString>

// The pictures of a reimbursement form's printed sheets (attachments and vouchers come with
// FetchCloudImage). Each asks the service, renders a PDF page or decodes a picture, so printing
// runs them off the UI thread; all are safe on any thread and leave no scratch file behind but
// the form PDF, which the caller owns.

// A page of the form's PDF: page 1 comes with the download, the others are rendered from it.
struct ReimbFormPdfPage {
    bool downloaded = false; // the PDF arrived (always true for the pages after the first)
    int pages = 0;           // the PDF's page count as the renderer reported it (0 when it failed)
    QImage image;            // null when the page was not rendered or not wanted
};

// Asks the service to make the form's PDF ("path#size": only the first path counts), downloads it
// to pdfPath and renders page 1 at dpi; the page is decoded only when wanted.
ReimbFormPdfPage FetchReimbFormPdf(int bid, const QString& pdfPath, double dpi, bool wanted);

// Renders page (from 1) of the downloaded form PDF at dpi.
ReimbFormPdfPage RenderReimbFormPage(const QString& pdfPath, int page, double dpi);

// An invoice's sheet picture: its own, when it has one in the cloud and that arrived, else its
// virtual invoice. A picture that arrived but cannot be decoded stays null (an empty sheet).
QImage InvoicePrintPicture(const InvoiceRecord& invoice);
