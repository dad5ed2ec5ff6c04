#pragma once

#include <QString>

class QObject;

// Look-ups in the organisation's companies and departments that the settings object holds.

// The index of the company orgId in the settings object's list, or -1.
int CompanyIndexOf(int orgId);
// The name of the company orgId; empty when no company has it (the last match wins).
QString CompanyNameOf(int orgId);
// The name of the department depId in any company; empty when none has it (the last match wins).
QString DepartmentNameOf(int depId);
// Whether a department of any company has that name.
bool IsKnownDepartment(const QString& name);
// The decimal orgIds of all companies, each followed by "," ("1001,1002,").
QString CompanyIdList();
// The setId the companies carry, or the organisation's when it has no company yet.
int OrganisationSetId();
// Fetches the departments of every company again, waiting off the UI thread for owner; each
// company's answer replaces its entries, so the lists never grow by repeated fetches; a company
// whose fetch fails keeps its entries. False when the wait ended early (nothing changed).
bool RefetchDepartments(QObject* owner);
