#pragma once

#include "standin/StandinRequest.h"

#include <json/json.h>

// A user as the answers write it (never the password).
Json::Value StandinUserJson(const StandinUser& user);
