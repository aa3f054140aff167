/*
 * Calls the platform choice first, then returns the application's result as exit status.
 */
#include "corvane/shell/app/CorvaneApp.h"
#include "corvane/shell/app/SessionPlatform.h"

int main(int argc, char** argv) {
    corvane::chooseSessionPlatform();
    return corvane::CorvaneApp::main(argc, argv);
}
