/* Everything of the module/host contract in one include. */
#ifndef SDK_SDK_H
#define SDK_SDK_H
#include <sdk/types.h>
#include <sdk/messages.h>
#include <sdk/suites.h>
#include <sdk/registration.h>
#include <sdk/adm.h>
#include <sdk/suite_names.h>
#endif
