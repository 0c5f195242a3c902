#include <stdio.h>
#define M 3
#define N 4

/* 查找二维数组a的鞍点：该元素在本行中最大，在本列中最小 */
int fun(int a[M][N], int *row, int *col)
{
    int i, j, k, c, ok;
    for (i = 0; i < M; i++)
    {
        c = 0;
        for (j = 1; j < N; j++)
/**********found**********/
            if (___1___)
                c = j;
        ok = 1;
        for (k = 0; k < M; k++)
/**********found**********/
            if (___2___)
                ok = 0;
        if (ok)
        {
            *row = i;
/**********found**********/
            ___3___;
            return 1;
        }
    }
    return 0;
}

int main(void)
{
    int a[2][M][N] = {{{10, 26, 4, 19}, {22, 18, 35, 30}, {12, 15, 7, 11}},
                      {{3, 8, 5, 1}, {9, 2, 6, 4}, {7, 5, 1, 10}}};
    int t, i, j, r, c;
    for (t = 0; t < 2; t++)
    {
        for (i = 0; i < M; i++)
        {
            for (j = 0; j < N; j++)
                printf("%4d", a[t][i][j]);
            printf("\n");
        }
        if (fun(a[t], &r, &c))
            printf("Saddle point: a[%d][%d] = %d\n\n", r, c, a[t][r][c]);
        else
            printf("No saddle point\n\n");
    }
    return 0;
}
