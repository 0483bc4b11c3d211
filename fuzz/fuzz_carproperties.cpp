// Fuzzes the car properties reader ("test.car").
#include "fuzzsupport.h"
#include "race/car.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLog();
    Car car("userCar1");
    car.loadProperties(fuzz::scratchFile(".car", data, size).c_str());
    return 0;
}
