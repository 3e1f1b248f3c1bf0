/*
 * Registers the shared Qt application during static initialisation; GoogleTest then owns it.
 */
#include "qt_test_env.h"

static ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new qt_test::QtEnvironment);
