// The shifts of the lossy methods and the inverse 4x4 Walsh-Hadamard transform.
#include "decoders.h"

// Scales each coefficient by its shift and sums it over sign patterns into 16 samples. s_aOrder
// gives coefficient k its horizontal and vertical pattern, s_aSign lists the patterns by rising
// number of sign changes, and the shift functions fill the array that InverseHadamard takes.
static const int s_aOrder[16][2] = {{0, 0}, {0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 1}, {0, 3}, {3, 0},
                                    {2, 1}, {1, 2}, {1, 3}, {3, 1}, {2, 2}, {2, 3}, {3, 2}, {3, 3}};
static const int s_aSign[4][4] = {{1, 1, 1, 1}, {1, 1, -1, -1}, {1, -1, -1, 1}, {1, -1, 1, -1}};

void HadamardShifts011(unsigned quality, int *ps)
{
    static const int s[16] = {4, 4, 4, 5, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7};
    for (int k = 0; k < 16; k++)
        ps[k] = s[k] + (k > 0 ? (int)quality : 0);
}

void HadamardShifts021(unsigned quality, int *ps)
{
    for (int k = 0; k < 16; k++)
        ps[k] = (k < 8 ? 6 : 7) + (k > 0 ? (int)quality : 0);
}

void InverseHadamard(const HadamardBlock &blk, const int *ps, double *px)
{
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            double sum = 0;
            for (int k = 0; k < 16; k++) {
                int a = s_aOrder[k][0], b = s_aOrder[k][1];
                sum += s_aSign[a][c] * s_aSign[b][r] * (double)blk.q[k] * (double)(1 << ps[k]);
            }
            // A block with only q[0] = 40 and shift 6 gives 40 * 64 / 16 = 160 in every sample.
            px[r * 4 + c] = sum / 16.0;
        }
}
