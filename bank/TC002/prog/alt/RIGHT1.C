#include <stdio.h>

void NONO(void);

void fun(int m, int n, int pp[], int *k)
{
    int i, j, prime;
    *k = 0;
    for (i = m; i <= n; i++)
    {
        prime = i > 1;
        for (j = 2; j <= i / 2 && prime; j++)
            if (i % j == 0)
                prime = 0;
        if (prime)
        {
            pp[*k] = i;
            *k = *k + 1;
        }
    }
}

int main(void)
{
    int pp[200], k, i;
    k = 0;
    fun(10, 50, pp, &k);
    printf("Primes from 10 to 50:\n");
    for (i = 0; i < k; i++)
        printf("%d ", pp[i]);
    printf("\nTotal: %d\n", k);
    NONO();
    return 0;
}

void NONO(void)
{
    /* 本函数从IN.DAT读入区间的上下限，调用fun后把结果写入OUT.DAT */
    FILE *rf, *wf;
    int pp[200], m, n, k, i, t;
    rf = fopen("IN.DAT", "r");
    wf = fopen("OUT.DAT", "w");
    if (rf == NULL || wf == NULL)
    {
        printf("Cannot open IN.DAT or OUT.DAT\n");
        return;
    }
    for (t = 1; t <= 4; t++)
    {
        if (fscanf(rf, "%d%d", &m, &n) != 2)
            break;
        k = 0;
        fun(m, n, pp, &k);
        fprintf(wf, "[%d,%d]", m, n);
        for (i = 0; i < k; i++)
            fprintf(wf, "%d,", pp[i]);
        fprintf(wf, "k=%d;\n", k);
    }
    fclose(rf);
    fclose(wf);
}
