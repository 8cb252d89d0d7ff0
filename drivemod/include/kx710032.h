/* Entry points of the command module for recorder model 1 (KX710032.so): the entries every
 * command module has. */
#pragma once

#include "module_entries.h"
