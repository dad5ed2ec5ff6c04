/*
 * Defines the single recursive mutex that every store write takes.
 */
#include "store/StoreWriteLock.h"

std::recursive_mutex g_StoreWriteLock;
