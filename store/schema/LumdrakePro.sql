-- The store template shipped beside the program. A fresh per-user store is a copy of it;
-- older stores gain the later columns through the start-up upgrade.
PRAGMA page_size = 4096;

CREATE TABLE T_InvoiceBaseInfo (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    amount_tax TEXT,
    angle INTEGER,
    annexid TEXT DEFAULT '',
    annex_type INTEGER,
    billing_date TEXT,
    check_code TEXT,
    collection_type INTEGER,
    commodity_name TEXT,
    create_time TEXT,
    img_path TEXT,
    input_type INTEGER,
    invoice_code TEXT,
    invoice_number TEXT,
    invoice_type INTEGER,
    org_id INTEGER,
    dep_id INTEGER,
    threeinterface INTEGER,
    sales_name TEXT,
    total_amount TEXT,
    uid INTEGER,
    vid INTEGER,
    examine_state INTEGER,
    veragain_state INTEGER,
    orig_file_name TEXT,
    purchaser_name TEXT,
    voucher_path TEXT,
    link_info TEXT,
    inputer TEXT,
    uploadstate TEXT,
    MomeInfo TEXT,
    OriImagePath TEXT,
    fullpdf int DEFAULT 0,
    mergepage TEXT
);

CREATE TABLE T_InvoiceInfo (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    vid INTEGER,
    create_time TEXT,
    val TEXT
);

-- Rows are found again by their image path, their detail row and their file name; the
-- duplicate check looks invoices up by number.
CREATE INDEX IX_InvoiceBaseInfo_img_path ON T_InvoiceBaseInfo(img_path);
CREATE INDEX IX_InvoiceBaseInfo_vid ON T_InvoiceBaseInfo(vid);
CREATE INDEX IX_InvoiceBaseInfo_orig_file_name ON T_InvoiceBaseInfo(orig_file_name);
CREATE INDEX IX_InvoiceBaseInfo_invoice_number ON T_InvoiceBaseInfo(invoice_number);
CREATE INDEX IX_InvoiceBaseInfo_invoice_type ON T_InvoiceBaseInfo(invoice_type);
