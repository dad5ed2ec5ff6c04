#pragma once

#include "core/records/ExportTemplateInfo.h"

#include <QList>
#include <QString>

// The organisation's export templates: column templates (kind 1) and naming templates (kind 2).
class CTemplateRequests {
public:
    // Appends the templates of the answer by kind (other kinds are dropped); hands back "msg"
    // whenever the answer is JSON.
    static int GetTemplate(const QString& orgId, const QString& isWhat,
                           QList<ExportTemplateInfo>& columnTemplates,
                           QList<ExportTemplateInfo>& namingTemplates, QString& msg);
    // Creates (empty id) or changes a template; after a successful naming-template save the
    // settings object's naming templates are the stored one, or, given storedNaming, that list is
    // (the settings object then stays as it is, for a caller off the UI thread).
    static int UpdateExpTemplate(const QString& uid, const QString& orgId, const QString& id,
                                 const QString& isWhat, const QString& name, const QString& invTypeList,
                                 const QString& templateText, int isByGoodsExport, const QString& exportRules,
                                 QString& msg, QList<ExportTemplateInfo>* storedNaming = nullptr);
    // Hands back "msg" only when the delete did not succeed.
    static int DelTemplate(const QString& uid, const QString& orgId, const QString& id, QString& msg);
};
