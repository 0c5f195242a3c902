#include <stdio.h>
#define N 6

void NONO(void);

void fun(int a[][N], int n, int *s1, int *s2)
{
    int i, j;
    *s1 = *s2 = 0;
    for (i = 0; i < n; i++)
        for (j = 0; j < n; j++)
        {
            if (i == j)
                *s1 = *s1 + a[i][j];
            else if (i + j == n - 1)
                *s2 = *s2 + a[i][j];
        }
}

int main(void)
{
    int a[N][N] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    int i, j, s1, s2;
    s1 = s2 = 0;
    for (i = 0; i < 3; i++)
    {
        for (j = 0; j < 3; j++)
            printf("%4d", a[i][j]);
        printf("\n");
    }
    fun(a, 3, &s1, &s2);
    printf("Main diagonal: %d   Anti-diagonal: %d\n", s1, s2);
    NONO();
    return 0;
}

void NONO(void)
{
    /* 本函数从IN.DAT读入若干个方阵，调用fun后把两条对角线之和写入OUT.DAT */
    FILE *rf, *wf;
    int a[N][N], n, i, j, s1, s2, t;
    rf = fopen("IN.DAT", "r");
    wf = fopen("OUT.DAT", "w");
    if (rf == NULL || wf == NULL)
    {
        printf("Cannot open IN.DAT or OUT.DAT\n");
        return;
    }
    for (t = 1; t <= 4; t++)
    {
        if (fscanf(rf, "%d", &n) != 1 || n < 1 || n > N)
            break;
        for (i = 0; i < n; i++)
            for (j = 0; j < n; j++)
                fscanf(rf, "%d", &a[i][j]);
        s1 = s2 = 0;
        fun(a, n, &s1, &s2);
        fprintf(wf, "#%d:main=%d,anti=%d;\n", t, s1, s2);
    }
    fclose(rf);
    fclose(wf);
}
