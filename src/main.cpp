// Entry point: everything is assembled in pavrin_lib::run().
#include "run.hpp"

int main() { return pavrin_lib::run(); }
