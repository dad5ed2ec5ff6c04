/*
 * Builds the JSON object for a user from its uid, contact, department, organisation and bank
 * fields; the deleted flag and the separate organisation member are not written.
 */
#include "standin/StandinUserJson.h"

Json::Value StandinUserJson(const StandinUser& user)
{
    Json::Value json(Json::objectValue);
    json["uid"] = user.uid;
    json["name"] = user.name;
    json["mobile"] = user.mobile;
    json["email"] = user.email;
    json["depId"] = user.depId;
    json["department"] = user.department;
    json["orgId"] = user.orgId;
    json["orgName"] = user.orgName;
    json["userRole"] = user.userRole;
    json["createTime"] = user.createTime;
    json["payee"] = user.payee;
    json["accountNo"] = user.accountNo;
    json["openingBank"] = user.openingBank;
    return json;
}
