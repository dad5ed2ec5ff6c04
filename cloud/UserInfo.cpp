/*
 * The one signed-in user record that the header declares extern.
 */
#include "cloud/UserInfo.h"

UserInfo g_CurUser;
