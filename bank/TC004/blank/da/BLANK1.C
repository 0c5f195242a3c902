#include <stdio.h>
#include <stdlib.h>

int main(void)
{
    FILE *fp;
    int a[8] = {15, -4, 23, 8, 0, 42, -11, 7};
    int i, x, count, sum;
/**********found**********/
    fp = fopen("NUMS.TXT", "w");
    if (fp == NULL)
    {
        printf("Cannot create NUMS.TXT\n");
        exit(1);
    }
    for (i = 0; i < 8; i++)
        fprintf(fp, "%d\n", a[i]);
/**********found**********/
    fclose(fp);
    fp = fopen("NUMS.TXT", "r");
    if (fp == NULL)
    {
        printf("Cannot open NUMS.TXT\n");
        exit(1);
    }
    count = 0;
    sum = 0;
/**********found**********/
    while (fscanf(fp, "%d", &x) == 1)
    {
        printf("%d ", x);
        count++;
        sum += x;
    }
    fclose(fp);
    printf("\ncount=%d  sum=%d\n", count, sum);
    return 0;
}
