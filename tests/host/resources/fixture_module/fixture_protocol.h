/* The test fixture module's own caller and message: the module copies the
 * message head it received into the probe fields. */
#ifndef FIXTURE_PROTOCOL_H
#define FIXTURE_PROTOCOL_H

#include <sdk/messages.h>

#define kFixtureCaller "Fixture Probe"
#define kFixtureReport "Report"
#define kFixtureSetGlobals "Set Globals" /* also stores newGlobals into the globals slot */

typedef struct FixtureMessage {
    HostMessage d;
    void* newGlobals;
    uint32_t seenCheckWord;
    PluginRef seenPlugin;
    void* seenGlobals;
    const BasicServices* seenBasic;
    int32_t calls;    /* calls of PluginMain since the code was loaded */
    int32_t startups; /* start-ups counted in the heap globals; -1 without globals */
} FixtureMessage;

#endif
