/*
 * Multiplies two 3x3 matrices, rows of a by columns of b, summing in double so that an entry is
 * narrowed to float only once.
 */
#include "vexl/mat3.h"

namespace vexl {

Mat3 operator*(const Mat3& a, const Mat3& b) {
    Mat3 result;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) {
                sum += static_cast<double>(a(row, k)) * static_cast<double>(b(k, column));
            }
            result(row, column) = static_cast<float>(sum);
        }
    }
    return result;
}

} // namespace vexl
