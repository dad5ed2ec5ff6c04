-- What keeps the capture list fast on stores of a million rows, and what a row's upload state
-- alone cannot tell. The template carries it and the start-up upgrade runs it on every open, so
-- each statement must be safe to repeat.

-- The month tree walks the distinct capture days; the examine-state and billing-date filters seek.
CREATE INDEX IF NOT EXISTS IX_InvoiceBaseInfo_create_day
    ON T_InvoiceBaseInfo(strftime('%Y-%m-%d', create_time));
CREATE INDEX IF NOT EXISTS IX_InvoiceBaseInfo_examine_state ON T_InvoiceBaseInfo(examine_state);
CREATE INDEX IF NOT EXISTS IX_InvoiceBaseInfo_billing_date ON T_InvoiceBaseInfo(billing_date);
-- Deleting rows asks, per file of the image library, whether another row still names it as its
-- image or its voucher: both columns seek.
CREATE INDEX IF NOT EXISTS IX_InvoiceBaseInfo_voucher_path ON T_InvoiceBaseInfo(voucher_path);

-- Every page load of the capture view carries its examine-state and type lists. With the default
-- amounts, the rows of a capture month or day are then found and counted from this index alone:
-- a seek per state and type, then the range of times that start with the date. It holds the rows
-- the default amount range lists (the condition of the block counts below, as the list query
-- writes it) and only serves a query that compares the capture time: without a date, a seek per
-- state and type would visit every row.
CREATE INDEX IF NOT EXISTS IX_InvoiceBaseInfo_listed_time
    ON T_InvoiceBaseInfo(examine_state, invoice_type, create_time)
    WHERE create_time IS NOT NULL
        AND CAST(amount_tax AS REAL) BETWEEN -1000000000 AND 100000000000
        AND NOT (IFNULL(invoice_type, 0) = 101 AND IFNULL(annexid, '') <> '');

-- The rows the unfiltered list shows, counted per block of 1024 IDs (ID >> 10) by the triggers,
-- inside the transaction that writes the row: the unfiltered count and the first row of any page
-- come from here instead of a scan. A row is listed when its amount reads inside the default
-- range and it is not an attachment already linked to an invoice.
CREATE TABLE IF NOT EXISTS T_ListBlock (block INTEGER PRIMARY KEY, listed INTEGER NOT NULL);

CREATE TRIGGER IF NOT EXISTS TR_ListBlock_insert AFTER INSERT ON T_InvoiceBaseInfo
WHEN CAST(NEW.amount_tax AS REAL) BETWEEN -1000000000 AND 100000000000
    AND NOT (IFNULL(NEW.invoice_type, 0) = 101 AND IFNULL(NEW.annexid, '') <> '')
BEGIN
    INSERT INTO T_ListBlock (block, listed) VALUES (NEW.ID >> 10, 1)
        ON CONFLICT (block) DO UPDATE SET listed = listed + 1;
END;

CREATE TRIGGER IF NOT EXISTS TR_ListBlock_delete AFTER DELETE ON T_InvoiceBaseInfo
WHEN CAST(OLD.amount_tax AS REAL) BETWEEN -1000000000 AND 100000000000
    AND NOT (IFNULL(OLD.invoice_type, 0) = 101 AND IFNULL(OLD.annexid, '') <> '')
BEGIN
    UPDATE T_ListBlock SET listed = listed - 1 WHERE block = OLD.ID >> 10;
END;

CREATE TRIGGER IF NOT EXISTS TR_ListBlock_update_old AFTER UPDATE OF ID, amount_tax, invoice_type, annexid
    ON T_InvoiceBaseInfo
WHEN CAST(OLD.amount_tax AS REAL) BETWEEN -1000000000 AND 100000000000
    AND NOT (IFNULL(OLD.invoice_type, 0) = 101 AND IFNULL(OLD.annexid, '') <> '')
BEGIN
    UPDATE T_ListBlock SET listed = listed - 1 WHERE block = OLD.ID >> 10;
END;

CREATE TRIGGER IF NOT EXISTS TR_ListBlock_update_new AFTER UPDATE OF ID, amount_tax, invoice_type, annexid
    ON T_InvoiceBaseInfo
WHEN CAST(NEW.amount_tax AS REAL) BETWEEN -1000000000 AND 100000000000
    AND NOT (IFNULL(NEW.invoice_type, 0) = 101 AND IFNULL(NEW.annexid, '') <> '')
BEGIN
    INSERT INTO T_ListBlock (block, listed) VALUES (NEW.ID >> 10, 1)
        ON CONFLICT (block) DO UPDATE SET listed = listed + 1;
END;

-- A store that had rows before the counts existed: count them once. An empty T_ListBlock next to
-- listed rows only happens right after the table was created.
INSERT INTO T_ListBlock (block, listed)
    SELECT ID >> 10, count(*) FROM T_InvoiceBaseInfo
    WHERE CAST(amount_tax AS REAL) BETWEEN -1000000000 AND 100000000000
        AND NOT (IFNULL(invoice_type, 0) = 101 AND IFNULL(annexid, '') <> '')
        AND NOT EXISTS (SELECT 1 FROM T_ListBlock)
    GROUP BY ID >> 10;

-- The rows the receiving system took a push of (an answer 0, "0&&&..."): a failed push written
-- over that answer must not make the next push go as a new invoice. Set by every write that writes
-- or replaces such a state, the older stores' rows too at their first change; it goes with the row.
CREATE TABLE IF NOT EXISTS T_PushedInvoice (ID INTEGER PRIMARY KEY);

CREATE TRIGGER IF NOT EXISTS TR_PushedInvoice_insert AFTER INSERT ON T_InvoiceBaseInfo
WHEN substr(NEW.uploadstate, 1, 1) = '0'
BEGIN
    INSERT OR IGNORE INTO T_PushedInvoice (ID) VALUES (NEW.ID);
END;

CREATE TRIGGER IF NOT EXISTS TR_PushedInvoice_update AFTER UPDATE OF uploadstate ON T_InvoiceBaseInfo
WHEN substr(NEW.uploadstate, 1, 1) = '0' OR substr(OLD.uploadstate, 1, 1) = '0'
BEGIN
    INSERT OR IGNORE INTO T_PushedInvoice (ID) VALUES (NEW.ID);
END;

CREATE TRIGGER IF NOT EXISTS TR_PushedInvoice_delete AFTER DELETE ON T_InvoiceBaseInfo
BEGIN
    DELETE FROM T_PushedInvoice WHERE ID = OLD.ID;
END;
