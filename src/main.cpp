/*
 * Process entry point: passes the arguments on and returns the resulting status.
 */
#include "lib.hpp"

int main(int argc, char** argv) { return tindra::run(argc, argv); }
