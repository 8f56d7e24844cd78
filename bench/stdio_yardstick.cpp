// The same dialogue written plainly with scanf and printf, valid input only,
// no closing key: the yardstick the program's own streams are measured by.
#include <cstdio>
#include <cstdlib>

// Keeps the whole matrix in memory, because the echo starts only after the last answer; a final
// pass sums each row and tracks both extremes.
int main()
{
    int n;
    std::printf("Razmernost matricy ");
    if (std::scanf("%i", &n) != 1 || n < 1)
        return 1;
    float **rows = static_cast<float **>(std::malloc(sizeof(float *) * n));
    for (int i = 0; i < n; ++i)
        rows[i] = static_cast<float *>(std::malloc(sizeof(float) * n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            std::printf("A(%i,%i)=", i + 1, j + 1);
            if (std::scanf("%f", &rows[i][j]) != 1)
                return 1;
        }
    std::puts("Ishodnaja matrica");
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            std::printf("%6.1f ", static_cast<double>(rows[i][j]));
        std::putchar('\n');
    }
    int max_row = 1, min_row = 1;
    float max_sum = 0, min_sum = 0;
    for (int i = 0; i < n; ++i) {
        // Summed in float from left to right; another order or a wider type could round
        // differently.
        float sum = 0;
        for (int j = 0; j < n; ++j)
            sum += rows[i][j];
        // The first row sets both extremes, so the starting zeros never compete: sums of -5 and -3
        // give a maximum of -3, not 0. A tie keeps the lower row.
        if (i == 0 || sum > max_sum) {
            max_sum = sum;
            max_row = i + 1;
        }
        if (i == 0 || sum < min_sum) {
            min_sum = sum;
            min_row = i + 1;
        }
    }
    std::printf("Nomer stroki c maksmalnoj summoj %i, summa %3.1f\n", max_row, static_cast<double>(max_sum));
    std::printf("Nomer stroki c minimalnoj summoj %i, summa %3.1f\n", min_row, static_cast<double>(min_sum));
    // Closing flushes what stdio still buffers, so a failure there becomes exit status 1.
    return std::fclose(stdout) == 0 ? 0 : 1;
}
