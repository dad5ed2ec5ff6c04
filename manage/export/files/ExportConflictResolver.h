#pragma once

#include <QString>
#include <functional>

// Settles an export target that exists already: replace it, skip the invoice or write beside it
// under "(副)" names. The user is asked on the user-interface thread (a blocking queued call from
// a worker); a choice made "for all later conflicts" is kept for the rest of the run.
class ExportConflictResolver {
public:
    // Asks about target with the keep-both name; the CDlgCopyFile choice, or -1 when the user
    // abandoned the export. applyToAll receives the dialog's "all later conflicts" box.
    using Asker = std::function<int(const QString& target, const QString& alternative, bool& applyToAll)>;

    // Replace: the user chose to write over the existing target.
    enum class Outcome { Write, Replace, Skip, Abort };

    explicit ExportConflictResolver(Asker asker = DialogAsker());

    // Write and Replace: target is the path to write (possibly the keep-both name). Nothing is
    // asked when target does not exist.
    Outcome Resolve(QString& target);

    // CDlgCopyFile, shown on the user-interface thread without a parent.
    static Asker DialogAsker();

private:
    Asker m_asker;
    int m_nRemembered = -1;
};
