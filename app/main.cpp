/*
 * Entry point only; the whole run lies in runApplication.
 */
#include "app/application.h"

int main(int argc, char** argv) { return quor::runApplication(argc, argv); }
