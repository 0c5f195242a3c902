#include <stdio.h>
#define N 4

/* 把n行n列的方阵a就地转置 */
void fun(int a[][N], int n)
{
    int i, j, t;
    for (i = 0; i < n; i++)
/**********found**********/
        for (j = 0; j < n; j++)
        {
            t = a[i][j];
            a[i][j] = a[j][i];
/**********found**********/
            a[j][i] = a[i][j];
        }
}

int main(void)
{
    int a[N][N] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    int i, j, n;
    n = N;
    fun(a, n);
/**********found**********/
    for (i = 1; i <= n; i++)
    {
        for (j = 0; j < n; j++)
            printf("%4d", a[i][j]);
        printf("\n");
    }
    return 0;
}
